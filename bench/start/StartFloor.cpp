// The floor of Tessora's start: the least a program does to come up as Tessora does on an existing
// database. It opens the program folder's database as the program does, runs the statistics
// statements of the primary-key indexes (what the start must run on every database) under one
// commit, shows an empty main window and, once the window has painted itself and the event loop
// is idle, says "floor shown" on standard error and ends.
//
//   bench_start_floor <program folder>

#include "core/database/DatabaseSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Once the window's first paint is done: the marker, then the end.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fprintf(stderr, "floor shown\n");
                std::fflush(stderr);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: bench_start_floor <program folder>\n");
        return 2;
    }
    platform::os::ProgramFolder::setOverride(app.arguments().at(1));
    // The engine's lock files where the program keeps them.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(app.arguments().at(1)).filePath(platform::os::ProgramFiles::EngineLockFolder.toString())));
    try {
        platform::db::Connection db;
        platform::db::Transaction transaction(db);
        db.open(core::StandardConnectionParams(core::OneShotDatabaseFile()));
        transaction.start();
        QStringList indexes;
        {
            platform::db::Statement query(db, transaction,
                                          QStringLiteral("SELECT DISTINCT A.RDB$INDEX_NAME PK,B.RDB$INDEX_INACTIVE TIPO FROM "
                                                         "RDB$RELATION_CONSTRAINTS A JOIN RDB$INDICES B ON(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"
                                                         "JOIN RDB$INDEX_SEGMENTS C ON(C.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"
                                                         "WHERE(A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')"));
            for (query.execute(); !query.eof(); query.next())
                indexes.append(query.field(0).asString().trimmed());
        }
        for (const QString& index : indexes) {
            platform::db::Statement statistics(db, transaction, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(index));
            statistics.execute();
        }
        transaction.commit();

        QMainWindow window;
        FirstPaint firstPaint;
        window.installEventFilter(&firstPaint);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window.resize(screen->availableGeometry().size());
        window.showMaximized();
        const int code = QApplication::exec();
        db.close();
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n", e.what());
        return 1;
    }
}
