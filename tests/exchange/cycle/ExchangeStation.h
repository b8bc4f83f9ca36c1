#pragma once

#include "../../commclient/StandinProcess.h"
#include "app/tessora/TessoraWiring.h"
#include "core/startsteps/MainWindowCreation.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The main window's side of a program without pages or shortage dialogs: each does nothing.
app::WindowSide pagelessWindowSide();

// An installation made of the shipped deploy/ files, the real start-up, the real vandrel and the
// conversion library, and the stand-in server holding a demo load for it, with the program's own
// wiring (`app::TessoraWiring`) and its own dialogs; only the request dialog answers from
// `requests`, the access dialog with the user code 12, and the main window is a recorder.
class ExchangeStation
{
public:
    // directives: the server's load sets these directives so (column, value).
    explicit ExchangeStation(const std::map<std::string, std::string>& directives = {});
    ~ExchangeStation();
    ExchangeStation(const ExchangeStation&) = delete;
    ExchangeStation& operator=(const ExchangeStation&) = delete;

    // False (with the test failed) when a piece did not come up.
    bool ready() const { return m_ready; }
    // The first start: the user code asked, the full load requested, received and imported.
    bool firstLoad();

    QString scalar(const QString& sql);
    // A file the server will serve in its folder of returns.
    void serveReturnFile(const QString& name, const QByteArray& bytes) const;
    // The files of the server's received order package, unpacked (empty when none came).
    QString unpackReceivedOrders();
    // The main window's side as the station fills it: every member set.
    app::WindowSide windowSide();
    // The server started again on the same folder, with the stand-in's extra arguments (a fault)
    // and, when given, a certificate of its own (one for 127.0.0.1 of the test root otherwise).
    bool restartServer(const QStringList& extraArguments = {}, const std::optional<standin::Credential>& credential = std::nullopt);

    // The program ends (its database closed, its wiring gone) and starts again on the same folder,
    // as the next run of Tessora would.
    void closeProgram();
    bool openProgram();
    bool restartProgram()
    {
        closeProgram();
        return openProgram();
    }
    // Each order's number as often as the server received it in the converted order files of its
    // order packages or, in package mode 0, ZIP archives (every "2" line of each tessped.ped), sorted.
    QStringList ordersInInbox() const;

    testing_support::TempProgramFolder folder;
    QTemporaryDir serverDir;
    platform::ui::ScriptedDialogs dialogs;
    // Made again by openProgram(); references to it stay valid.
    core::MainWindowCreation creation;
    std::unique_ptr<testing_support::StandinProcess> server;
    std::map<QString, qint64> loadedRows; // rows per table of the served load

    std::deque<exchange::RequestChoice> requests;
    QString shownPage;
    // What the main window's buttons are told (enabled or not); nothing by default.
    std::function<void(bool enabled)> buttonsEnabled;
    std::unique_ptr<app::ProgramDialogs> programDialogs;
    std::unique_ptr<app::TessoraWiring> wiring;

private:
    bool setUp(const std::map<std::string, std::string>& directives);
    void wire();

    bool m_ready = false;
    QTemporaryDir m_unpacked;
};
