#include "commclient/TForm1.h"

#include "platform/os/QuotedPart.h"

#include "commclient/ExchangeFiles.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/SystemTexts.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace commclient {

namespace {
// Between the window showing and the first attempt, and between attempts.
constexpr int connectDelayMs = 4000;

int scaledDelay()
{
    return int(connectDelayMs * platform::os::PauseScale::current());
}
} // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tessora - Conexão"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    auto* Panel1 = new QWidget(this);
    auto* top = new QHBoxLayout(Panel1);
    ledConnected = new QFrame(Panel1);
    ledConnected->setFixedSize(14, 14);
    Label5 = new QLabel(QStringLiteral("Conectando"), Panel1);
    Label4 = new QLabel(QStringLiteral("Progresso"), Panel1);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setTextVisible(false);
    btnExit = new QPushButton(QStringLiteral("&Sair"), Panel1);
    top->addWidget(ledConnected);
    top->addWidget(Label5, 1);
    top->addWidget(Label4);
    top->addWidget(ProgressBar1, 2);
    top->addWidget(btnExit);
    layout->addWidget(Panel1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont memoFont(QStringLiteral("Arial"));
    memoFont.setPixelSize(13);
    memoFont.setBold(true);
    Memo1->setFont(memoFont);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; background: palette(highlight); }"));
    layout->addWidget(Memo1, 1);

    pnl1 = new QWidget(this);
    auto* bottom = new QHBoxLayout(pnl1);
    imgbanner = new QLabel(pnl1);
    imgbanner->setAlignment(Qt::AlignCenter);
    bottom->addWidget(imgbanner);
    layout->addWidget(pnl1);

    setLight(Light::Red);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    resize(560, 420);

    FormCreate(arguments);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const QStringList& arguments)
{
    CommClientStartup startup(arguments);
    const platform::os::Status started = startup.run(m_state);
    const QString banner = platform::os::Paths::resolve(u"kestrum.jpg");
    QPixmap picture;
    if (QFile::exists(banner) && picture.load(banner)) {
        imgbanner->setPixmap(picture);
    } else {
        pnl1->hide();
        resize(width(), 191);
    }
    move(80, 80);
    // Closed before any attempt, unless the exchange gets further.
    m_state.ending.kind = shared::ExchangeEnding::Kind::Closed;
    m_startupOk = started.ok();
    if (!m_startupOk) {
        // Said once; the exchange still tries with what the steps before set (the server, the
        // user), and the user, who sees why in the memo, ends it by closing the window.
        const QString told = platform::os::SystemTexts::explained(started.error());
        addLine(QString(told).replace(u'\r', u' '));
        m_state.ending.kind = shared::ExchangeEnding::Kind::SetupFailed;
        m_state.ending.detail = told;
        // Without a server no attempt can be made: the exchange ends as soon as the window shows,
        // and Tessora tells the user why and what to do.
        if (m_state.host.isEmpty() || m_state.port == 0) {
            setStatus(QStringLiteral("Conexão não feita"));
            return;
        }
        platform::ui::error(told);
    }
    m_session = std::make_unique<SyncLineProtocol>(m_state, *this);
}

QString TForm1::memoText() const { return Memo1->toPlainText(); }
QString TForm1::statusText() const { return Label5->text(); }

void TForm1::addLine(const QString& text)
{
    // One line each, whatever a received value it quotes holds.
    const QString line = platform::os::visibleControls(text);
    Memo1->appendPlainText(line);
    // The session's lines also go to the standard error, where whoever started the program can
    // keep them.
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void TForm1::setStatus(const QString& text)
{
    Label5->setText(text);
    Label5->repaint();
}

void TForm1::setLight(Light light)
{
    switch (light) {
    case Light::Red: m_lightName = QStringLiteral("red"); break;
    case Light::Lime: m_lightName = QStringLiteral("lime"); break;
    case Light::Yellow: m_lightName = QStringLiteral("yellow"); break;
    }
    ledConnected->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 7px; }").arg(m_lightName));
}

void TForm1::setProgress(qint64 position, qint64 maximum)
{
    // The bar counts in kilobytes so that files of any size fit its range.
    ProgressBar1->setMaximum(int(std::min<qint64>(maximum / 1024, INT_MAX)));
    ProgressBar1->setValue(int(std::min<qint64>(position / 1024, INT_MAX)));
}

bool TForm1::keepWaiting()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !m_closing;
}

void TForm1::scheduleRetry() { Timer2.start(scaledDelay()); }

void TForm1::closeWindow()
{
    m_closing = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_session) {
        m_state.retryCount = 0;
        Timer2.start(scaledDelay());
    } else {
        closeWindow();
    }
}

void TForm1::Timer2Timer()
{
    Timer2.stop();
    if (m_session && !m_session->isBusy() && !m_closing)
        m_session->connectAndRun();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_session && m_session->isBusy()) {
        // The session is waiting on the network: it sees the close, ends, and closes the window.
        m_closing = true;
        event->ignore();
        return;
    }
    m_closing = true;
    Timer2.stop();
    const QString failure = UnpackOnClose(m_state.PackageMode);
    if (!failure.isEmpty()) {
        platform::ui::error(platform::os::SystemTexts::explained(failure));
        // What arrived is not all in place: Tessora is told, unless the exchange already failed.
        if (m_state.ending.kind == shared::ExchangeEnding::Kind::Completed) {
            m_state.ending.kind = localFailureKind(platform::os::Paths::resolve(u"receber"), failure);
            m_state.ending.detail = QString(failure).replace(u'\r', u' ');
        }
    }
    event->accept();
}

} // namespace commclient
