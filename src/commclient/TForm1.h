#pragma once

#include "commclient/CommClientStartup.h"
#include "commclient/SyncLineProtocol.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace commclient {

// Vandrel's one window: prepares the exchange when created, connects a moment after it shows,
// runs the session, and unpacks what arrived when it closes. Closing it while the session waits
// on the network aborts the wait; the session then ends and the window closes.
class TForm1 : public QWidget, public SessionView
{
    Q_OBJECT
public:
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    const CommClientState& state() const { return m_state; }
    bool startupOk() const { return m_startupOk; }
    QString memoText() const;
    QString statusText() const;
    QString lightName() const { return m_lightName; }

    // SessionView
    void addLine(const QString& line) override;
    void setStatus(const QString& text) override;
    void setLight(Light light) override;
    void setProgress(qint64 position, qint64 maximum) override;
    bool keepWaiting() override;
    bool closing() const override { return m_closing; }
    void scheduleRetry() override;
    void closeWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void Timer2Timer();

    CommClientState m_state;
    bool m_startupOk = false;
    bool m_closing = false;
    bool m_shown = false;
    QString m_lightName;
    std::unique_ptr<SyncLineProtocol> m_session;
    QTimer Timer2;
    QFrame* ledConnected = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnExit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* pnl1 = nullptr;
    QLabel* imgbanner = nullptr;
};

} // namespace commclient
