/*
 * Checks how MainCaption builds the window title from a version string and the user row read from
 * PARAM_PE. With no table, the title is the version alone. With an empty table, the separators and
 * the "Usuário:" label appear with blank values. With a row, the distributor name and the user's
 * code and name fill them. dottedVersion must hold four points and end with one.
 */
#include "core/startsteps/MainCaption.h"

#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using core::MainCaption;
using testing_support::TempDatabase;

namespace {

TEST(MainCaptionTest, TheCaptionNamesDistributorAndUserAndFallsBackToTheVersion)
{
    TempDatabase database;
    auto read = [&] { return MainCaption::readUser(database.connection(), database.transaction()); };

    // No PARAM_PE: version only.
    EXPECT_EQ(MainCaption::text(QStringLiteral("1.2.0.15."), read()), QStringLiteral("Tessora - Versão 1.2.0.15."));

    database.exec(QStringLiteral("CREATE TABLE PARAM_PE (USUARIO VARCHAR(20), NOME_USUARIO VARCHAR(60), NM_DISTRIB VARCHAR(60));"));
    EXPECT_EQ(MainCaption::text(QStringLiteral("1.2.0.15."), read()),
              QStringLiteral("Tessora - Versão 1.2.0.15.  ->    ->  Usuário:  - "));

    // The "{1}" in the user's name comes out unchanged, so the row's values are not put through
    // argument substitution.
    database.exec(QStringLiteral("INSERT INTO PARAM_PE VALUES ('0042', 'JOÃO {1}', 'DISTRIBUIDORA');"));
    EXPECT_EQ(MainCaption::text(QStringLiteral("1.2.0.15."), read()),
              QStringLiteral("Tessora - Versão 1.2.0.15.  ->  DISTRIBUIDORA  ->  Usuário: 0042 - JOÃO {1}"));
}

TEST(MainCaptionTest, TheDottedVersionEndsWithAPoint)
{
    const QString dotted = MainCaption::dottedVersion();
    EXPECT_EQ(dotted.count(u'.'), 4);
    EXPECT_TRUE(dotted.endsWith(u'.'));
}

} // namespace
