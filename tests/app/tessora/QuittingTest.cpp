// Quitting the tessora program as its users quit it: on a display of its own with a window
// manager (Xvfb and openbox), driven from the keyboard with xdotool, on a program folder that holds
// the demo load. Whatever is open (the order manager, a report, the order window, the print
// preview), "Sair", Alt+F4 and the end of the session end the process or reach only the window
// they are meant for; the database is left whole and free for the next start, and no order typed
// is lost.

#include "core/database/Database.h"
#include "support/TempDatabase.h"
#include "support/TempProgramFolder.h"
#include "support/Desktop.h"
#include "support/Waiting.h"
#include "support/WindowPing.h"
#include "../../orders/DemoOrderFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

using testing_support::Desktop;
using testing_support::pollFor;

// The windows by their captions ("Tessora - Versão ...", "Tessora-Exportação de pedidos", ...).
const QString MainWindow = QStringLiteral("^Tessora - Vers");
const QString OrderManager = QStringLiteral("^Tessora-Exporta");
const QString OrderWindow = QStringLiteral("^Tessora - Digita");
const QString CustomerPicker = QStringLiteral("^Escolher Cliente$");
const QString DocumentsAlert = QStringLiteral("^Alerta documenta");
const QString Preview = QStringLiteral("^Preview$");
const QString NoPrinter = QStringLiteral("^Informa");

// A program folder with the program, the shipped files and the demo database.
class QuittingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.up()) << "Xvfb, openbox and xprop (packages xvfb, openbox, x11-utils) are needed; "
                                     << m_desktop.failure().toStdString();
        ASSERT_TRUE(m_ping.connected());
        ASSERT_TRUE(m_runtime.isValid());
        for (const char* shipped : {"db.XML", "CONF.json", "settings.conf"})
            m_folder.ship(QLatin1String(shipped));
        QDir().mkpath(m_folder.file(QStringLiteral("DB")));
        ASSERT_TRUE(QFile::copy(demoOrderDatabase(), m_folder.file(QStringLiteral("DB/SB1.gdb"))));
        QFile::setPermissions(m_folder.file(QStringLiteral("DB/SB1.gdb")), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PROGRAM), m_folder.file(QStringLiteral("tessora"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_PAGES_LIBRARY), m_folder.file(QStringLiteral("TessoraPages.so"))));
    }

    void TearDown() override
    {
        if (m_tessora && m_tessora->state() != QProcess::NotRunning) {
            m_tessora->kill();
            m_tessora->waitForFinished();
        }
    }

    // Starts the program and waits for its main window, with the focus. With `holdAt` it holds
    // at that step of its work when it comes to it (waitUntilHeld()).
    void start(const QString& holdAt = {})
    {
        if (m_tessora && m_tessora->state() != QProcess::NotRunning)
            FAIL() << "the previous run still goes on";
        m_tessora = std::make_unique<QProcess>();
        QProcessEnvironment env = m_desktop.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        if (!holdAt.isEmpty())
            env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), holdAt);
        m_tessora->setProcessEnvironment(env);
        m_tessora->setProcessChannelMode(holdAt.isEmpty() ? QProcess::ForwardedChannels : QProcess::MergedChannels);
        m_tessora->setWorkingDirectory(m_folder.path());
        m_tessora->start(m_folder.file(QStringLiteral("tessora")), {});
        ASSERT_TRUE(m_tessora->waitForStarted());
        // A second copy would end at once and show nothing: this one comes up as the only one.
        ASSERT_TRUE(waitForWindow(MainWindow)) << "the program did not come up";
        ASSERT_EQ(m_tessora->state(), QProcess::Running);
        m_mainWindow = QString::fromUtf8(m_desktop.tool(QStringLiteral("xdotool"),
                                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                         QString::number(m_tessora->processId()), QStringLiteral("--name"), MainWindow}))
                           .split(u'\n', Qt::SkipEmptyParts)
                           .value(0)
                           .toUInt();
        ASSERT_NE(m_mainWindow, 0U);
        settle();
        ASSERT_TRUE(activate(MainWindow));
    }

    // Starts the program held at the step `step` of its start (it says "held at <step>"); a line
    // on its standard input lets it go on (release()). It holds at the steps `thenAt` too, when it
    // comes to them.
    void startHeldAt(const QString& step, const QStringList& thenAt = {})
    {
        if (m_tessora && m_tessora->state() != QProcess::NotRunning)
            FAIL() << "the previous run still goes on";
        m_tessora = std::make_unique<QProcess>();
        m_mainWindow = 0;
        QProcessEnvironment env = m_desktop.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        env.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), (QStringList{step} + thenAt).join(u'|'));
        m_tessora->setProcessEnvironment(env);
        m_tessora->setProcessChannelMode(QProcess::MergedChannels);
        m_tessora->setWorkingDirectory(m_folder.path());
        m_tessora->start(m_folder.file(QStringLiteral("tessora")), {});
        ASSERT_TRUE(m_tessora->waitForStarted());
        QByteArray said;
        const QByteArray held = "held at " + step.toUtf8();
        QDeadlineTimer deadline(120000);
        while (!said.contains(held) && m_tessora->state() == QProcess::Running && !deadline.hasExpired()) {
            m_tessora->waitForReadyRead(100);
            said += m_tessora->readAll();
        }
        ASSERT_TRUE(said.contains(held)) << said.toStdString();
    }

    void release() { m_tessora->write("\n"); }

    // Until the program started with a step to hold at says it holds there.
    bool waitUntilHeld(const QString& step)
    {
        const QByteArray held = "held at " + step.toUtf8();
        QByteArray said;
        QDeadlineTimer deadline(60000);
        while (!said.contains(held) && m_tessora->state() == QProcess::Running && !deadline.hasExpired()) {
            m_tessora->waitForReadyRead(100);
            said += m_tessora->readAll();
        }
        return said.contains(held);
    }

    // The program's window on the screen is made the active one by the window manager, as a
    // click on it does; the program, held, does nothing meanwhile.
    bool activateTheOneWindow()
    {
        // Its windows and the page views' own ones inside it; the program's window is the one
        // named "Tessora" (the main window keeps that name until it first becomes active).
        QString found;
        const auto search = [&] {
            const QByteArray ids = m_desktop.tool(
                QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(m_tessora->processId())});
            for (const QString& id : QString::fromUtf8(ids).split(u'\n', Qt::SkipEmptyParts)) {
                if (m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).startsWith("Tessora")) {
                    found = id;
                    return true;
                }
            }
            return false;
        };
        if (!pollFor(search, 30000))
            return false;
        m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), found});
        m_heldWindow = found.toUInt();
        return QString::fromUtf8(m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})).trimmed() == found;
    }

    // The names of the program's windows on the screen.
    QStringList windows() const
    {
        if (!m_tessora || m_tessora->state() != QProcess::Running)
            return {};
        const QByteArray names = m_desktop.tool(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(m_tessora->processId()), QStringLiteral("--name"), QStringLiteral("."),
                                        QStringLiteral("getwindowname"), QStringLiteral("%@")});
        return QString::fromUtf8(names).split(u'\n', Qt::SkipEmptyParts);
    }

    bool shows(const QString& pattern) const
    {
        const QRegularExpression name(pattern);
        for (const QString& window : windows())
            if (name.match(window).hasMatch())
                return true;
        return false;
    }

    bool waitForWindow(const QString& pattern, bool shown = true) const
    {
        return pollFor([&] { return shows(pattern) == shown; }, 60000);
    }

    QString activeWindow() const
    {
        return QString::fromUtf8(m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"),
                                                                            QStringLiteral("getwindowname")}))
            .trimmed();
    }

    // Asks the window manager to activate the program's window named like `pattern`, as a click
    // on it does.
    bool activate(const QString& pattern)
    {
        const auto search = [&] {
            const QByteArray ids = m_desktop.tool(
                QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(m_tessora->processId()),
                                            QStringLiteral("--name"), pattern});
            return QString::fromUtf8(ids).split(u'\n', Qt::SkipEmptyParts);
        };
        QStringList found;
        if (!pollFor([&] { return !(found = search()).isEmpty(); }, 30000))
            return false;
        // The window manager may hand the focus on once more as a window of the program closes:
        // the activation is asked again until it holds (a window behind a modal one never gets it).
        const QRegularExpression name(pattern);
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), found.first()});
            settle();
            if (name.match(activeWindow()).hasMatch())
                break;
        }
        return true;
    }

    // Keys as the user presses them, to whichever window has the focus; the program is let
    // finish what they started before the test goes on.
    void keys(const QStringList& pressed)
    {
        m_desktop.tool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + pressed);
        settle();
    }

    void type(const QString& text)
    {
        m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
        settle();
    }

    // Until the program has taken the keys sent so far and done what they started at once: it
    // answers the window manager's ping after them. What opens or closes a window is waited for by
    // that window. A program that has closed its windows (ending) has nothing more to take.
    void settle()
    {
        if (m_tessora && m_tessora->state() == QProcess::Running && m_mainWindow)
            (void)m_ping.taken(m_mainWindow);
    }

    // The process ended on its own, in order: no marker of a broken run is left.
    void expectEndedInOrder(const char* how)
    {
        SCOPED_TRACE(how);
        ASSERT_TRUE(m_tessora->waitForFinished(30000)) << "the program still runs";
        EXPECT_EQ(m_tessora->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_tessora->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("APPLICATION.LOC"))));
    }

    void endTheSession() { ::kill(pid_t(m_tessora->processId()), SIGTERM); }

    // What the database holds, read while the program does not run.
    QStringList rows(const QString& sql)
    {
        // Two engines on one file would damage it.
        if (m_tessora && m_tessora->state() != QProcess::NotRunning) {
            ADD_FAILURE() << "the database is read while the program runs";
            return {};
        }
        core::Database database;
        core::StartWorkingSession(database.db(), database.Sessao());
        return testing_support::queryRows(database.db(), database.Sessao(), sql);
    }

    // The titles report of every customer, shown in the main window.
    void showTitlesReport()
    {
        keys({QStringLiteral("alt+t")});
        ASSERT_TRUE(waitForWindow(CustomerPicker));
        keys({QStringLiteral("Right"), QStringLiteral("space"), QStringLiteral("Return")});
        ASSERT_TRUE(waitForWindow(CustomerPicker, false));
    }

    void openOrderManager()
    {
        keys({QStringLiteral("alt+g")});
        ASSERT_TRUE(waitForWindow(OrderManager));
    }

    // "Criar Pedido" with the demo header chosen from the keyboard (first customer, branch,
    // condition and term); the focus is in the search box then.
    void newOrderWithItsHeader()
    {
        ASSERT_TRUE(activate(MainWindow));
        keys({QStringLiteral("alt+c")});
        ASSERT_TRUE(waitForWindow(OrderWindow));
        settle();
        if (shows(DocumentsAlert)) {
            keys({QStringLiteral("Return")});
            ASSERT_TRUE(waitForWindow(DocumentsAlert, false));
        }
        for (const char* step : {"Down", "Return", "Down", "Return", "Return", "Down", "Return", "Return", "Return"})
            keys({QLatin1String(step)});
    }

    // Searches `text` and types `quantity` into the quantity of the row `row` (from 0) of the
    // product list, without leaving the cell.
    void typeQuantity(const QString& text, int row, const QString& quantity)
    {
        keys({QStringLiteral("ctrl+a")});
        type(text);
        keys({QStringLiteral("Return")});
        for (int i = 0; i < row; ++i)
            keys({QStringLiteral("Down")});
        keys({QStringLiteral("End")});
        type(quantity);
    }

    Desktop m_desktop;
    testing_support::WindowPing m_ping{m_desktop.environment().value(QStringLiteral("DISPLAY")).toLocal8Bit()};
    quint32 m_heldWindow = 0; // the window activateTheOneWindow() found
    quint32 m_mainWindow = 0; // the running program's main window, asked whether keys are through
    QTemporaryDir m_runtime;
    testing_support::TempProgramFolder m_folder;
    std::unique_ptr<QProcess> m_tessora;
};

TEST_F(QuittingTest, SairAltF4AndTheSessionsEndEachEndTheProgramWithTheManagerAndAReportOpen)
{
    struct Way
    {
        const char* name;
        std::function<void()> quit;
    };
    const Way ways[] = {
        {"Sair", [this] { keys({QStringLiteral("alt+s")}); }},
        {"Alt+F4 on the main window", [this] { keys({QStringLiteral("alt+F4")}); }},
        {"the session's end", [this] { endTheSession(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each start after the first finds the database free and the marker gone: it opens as the
        // only copy.
        start();
        showTitlesReport();
        openOrderManager();
        ASSERT_TRUE(activate(MainWindow));
        ASSERT_TRUE(QRegularExpression(MainWindow).match(activeWindow()).hasMatch()) << activeWindow().toStdString();
        way.quit();
        expectEndedInOrder(way.name);
    }
    start();
    endTheSession();
    expectEndedInOrder("the last start");
}

TEST_F(QuittingTest, WhileAnOrderIsKeyedOnlyItsWindowIsReachedAndTheSessionsEndKeepsWhatWasTyped)
{
    start();
    openOrderManager();
    newOrderWithItsHeader();
    // One quantity taken into the order (Enter in its cell), one typed and left in its cell.
    typeQuantity(QStringLiteral("DIP"), 0, QStringLiteral("3"));
    keys({QStringLiteral("Return")});
    typeQuantity(QStringLiteral("DIP"), 1, QStringLiteral("5"));

    // The order window is modal: a click on the main window or the manager brings the order
    // window back, so neither "Sair" nor Alt+F4 can reach them.
    ASSERT_TRUE(activate(MainWindow));
    EXPECT_TRUE(QRegularExpression(OrderWindow).match(activeWindow()).hasMatch()) << activeWindow().toStdString();
    ASSERT_TRUE(activate(OrderManager));
    EXPECT_TRUE(QRegularExpression(OrderWindow).match(activeWindow()).hasMatch()) << activeWindow().toStdString();

    // The session ends with the order open: both quantities are the order's items.
    endTheSession();
    expectEndedInOrder("the session's end with the order open");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PEDIDO")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM ORDER BY QTDE")),
              (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT CD_PROD) FROM PEDIDO_ITEM")), QStringList{QStringLiteral("2")});

    // Alt+F4 reaches the order window, which leaves as "Sair" does: a new order whose quantity
    // was typed but never taken into it (the focus never went back to the search box) is not
    // kept, and the program goes on with its other windows.
    start();
    openOrderManager();
    newOrderWithItsHeader();
    typeQuantity(QStringLiteral("DIP"), 2, QStringLiteral("7"));
    keys({QStringLiteral("alt+F4")});
    ASSERT_TRUE(waitForWindow(OrderWindow, false));
    EXPECT_EQ(m_tessora->state(), QProcess::Running);
    EXPECT_TRUE(shows(MainWindow));
    EXPECT_TRUE(shows(OrderManager));
    ASSERT_TRUE(activate(MainWindow));
    keys({QStringLiteral("alt+s")});
    expectEndedInOrder("Sair after the order window closed");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PEDIDO")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM ORDER BY QTDE")),
              (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(QuittingTest, ANewOrderIsStoredWithItsFirstItemOrNotAtAllWhereverTheProgramIsKilled)
{
    const QStringList counter = rows(QStringLiteral("SELECT ID FROM ID"));
    const struct { const char* name; const char* holdAt; bool quantity; bool stored; } cases[] = {
        {"killed with the header chosen, before any quantity", "", false, false},
        {"killed at the keystroke that commits the first quantity", "item commit", true, false},
        {"killed once the first quantity is committed", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(m_folder.file(QStringLiteral("DB/SB1.gdb"))));
        ASSERT_TRUE(QFile::copy(demoOrderDatabase(), m_folder.file(QStringLiteral("DB/SB1.gdb"))));
        QFile::setPermissions(m_folder.file(QStringLiteral("DB/SB1.gdb")), QFile::ReadOwner | QFile::WriteOwner);
        start(QLatin1String(c.holdAt));
        newOrderWithItsHeader();
        if (c.quantity) {
            typeQuantity(QStringLiteral("DIP"), 0, QStringLiteral("3"));
            keys({QStringLiteral("Return")});
        }
        if (*c.holdAt) {
            ASSERT_TRUE(waitUntilHeld(QLatin1String(c.holdAt)));
        }
        m_tessora->kill();
        ASSERT_TRUE(m_tessora->waitForFinished(30000));
        // Whole (its customer and its item) or not there at all, its number not used up.
        const QStringList orders = rows(QStringLiteral(
            "SELECT IIF(P.CLIENTE IS NULL, 'sem cliente', 'com cliente'), "
            "(SELECT COUNT(*) FROM PEDIDO_ITEM I WHERE I.ID_PEDIDO = P.ID) FROM PEDIDO P"));
        if (c.stored) {
            EXPECT_EQ(orders, QStringList{QStringLiteral("com cliente|1")});
        } else {
            EXPECT_EQ(orders, QStringList());
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM")), QStringList{QStringLiteral("0")});
            EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM ID")), counter);
        }
    }
}

TEST_F(QuittingTest, ThePrintPreviewTakesAltF4AndTheSessionsEndEndsTheProgramUnderIt)
{
    start();
    openOrderManager();
    ASSERT_TRUE(activate(MainWindow));
    showTitlesReport();
    const auto openPreview = [this] {
        // Utilitarios, its last item "Imprimir"; without a printer a note says the preview uses A4.
        if (!activate(MainWindow))
            return false;
        keys({QStringLiteral("alt+u")});
        keys({QStringLiteral("Up"), QStringLiteral("Return")});
        if (shows(NoPrinter))
            keys({QStringLiteral("Return")});
        return waitForWindow(Preview);
    };
    ASSERT_TRUE(openPreview());

    // Modal: the main window does not take the activation, the preview keeps it.
    ASSERT_TRUE(activate(MainWindow));
    EXPECT_EQ(activeWindow(), QStringLiteral("Preview"));
    keys({QStringLiteral("alt+F4")});
    ASSERT_TRUE(waitForWindow(Preview, false));
    EXPECT_EQ(m_tessora->state(), QProcess::Running);
    EXPECT_TRUE(shows(MainWindow));
    EXPECT_TRUE(shows(OrderManager));

    ASSERT_TRUE(openPreview());
    endTheSession();
    expectEndedInOrder("the session's end under the preview");

    start();
    endTheSession();
    expectEndedInOrder("the next start");
}

// Closing while the start still runs, once the main window shows (the splash before it is a
// splash window, which window managers do not close). The program is held at one step of what
// remains of its start (the window just shown, its first pages, the first load routine), the user
// closes it (Alt+F4, "Sair") or the session ends, and the program goes on: it ends in order,
// whatever the step.
TEST_F(QuittingTest, ClosingAtAnyStepOfTheStartEndsTheProgramInOrder)
{
    enum class Way { AltF4, Sair, SessionsEnd };
    const Way ways[] = {Way::AltF4, Way::Sair, Way::SessionsEnd};
    for (const char* step : {"main window", "pages", "load routine"}) {
        for (const Way way : ways) {
            const char* how = way == Way::AltF4 ? "Alt+F4" : way == Way::Sair ? "Sair" : "the session's end";
            SCOPED_TRACE(std::string(how) + " at " + step);
            startHeldAt(QLatin1String(step));
            if (way == Way::SessionsEnd) {
                endTheSession();
            } else {
                ASSERT_TRUE(activateTheOneWindow());
                m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), way == Way::AltF4 ? QStringLiteral("alt+F4") : QStringLiteral("alt+s")});
                release();
            }
            expectEndedInOrder(how);
            EXPECT_FALSE(m_tessora->readAll().contains("tessora.dialogs"));
            if (m_tessora->state() != QProcess::NotRunning) {
                m_tessora->kill();
                m_tessora->waitForFinished();
                QFile::remove(m_folder.file(QStringLiteral("APPLICATION.LOC")));
            }
        }
    }
}

// The user closes the main window the moment it shows, before the program took any of its events
// (it is held as the window came up, the start's timers ran out meanwhile): the close ends the
// program as "Sair" does. Nothing of the start that was still to come (the first load routine,
// the page views and their web engine) runs after it: the program is held at those steps too and
// never let go there, so reaching one of them keeps it running and shows here.
TEST_F(QuittingTest, ClosingTheWindowAsItShowsEndsTheProgramBeforeTheRestOfTheStart)
{
    // The window manager's close request (what the frame's close button and openbox's Alt+F4
    // send), queued before the program takes its first event.
    const struct { const char* name; QStringList thenAt; } cases[] = {
        {"the close request as the window shows", {QStringLiteral("load routine"), QStringLiteral("pages")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startHeldAt(QStringLiteral("main window"), c.thenAt);
        ASSERT_TRUE(activateTheOneWindow());
        ASSERT_TRUE(m_ping.askToClose(m_heldWindow));
        release();
        // Either the program ends or it comes to a later step of its start and holds there.
        QByteArray said;
        while (!said.contains("held at") && m_tessora->state() == QProcess::Running) {
            m_tessora->waitForReadyRead(100);
            said += m_tessora->readAll();
        }
        said += m_tessora->readAll();
        EXPECT_FALSE(said.contains("held at")) << "the start went on after the close: " << said.toStdString();
        if (m_tessora->state() != QProcess::NotRunning) {
            m_tessora->kill();
            m_tessora->waitForFinished();
            QFile::remove(m_folder.file(QStringLiteral("APPLICATION.LOC")));
            continue;
        }
        // Ended on its own, in order: no marker of a broken run is left.
        EXPECT_EQ(m_tessora->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_tessora->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("APPLICATION.LOC"))));
    }
}

} // namespace
