/*
 * Builds a fixed 343 x 168 frameless splash window centred on the primary screen, with three
 * labels stacked over each other: a picture filling the whole window, a "Aguarde carregando"
 * caption along the bottom and a version line at the top left. The picture is the logo file when
 * it can be decoded, else a gradient with the name drawn in code, and showsLogo tells which one is
 * on screen.
 */
#include "core/mainwindow/Tfrmsplash.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace core {

namespace {
constexpr int Width = 343;
constexpr int Height = 168;
} // namespace

Tfrmsplash::Tfrmsplash(const QString& logoPath, const QString& dottedVersion, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmsplash"));
    setFixedSize(Width, Height);

    m_img1 = new QLabel(this);
    m_img1->setObjectName(QStringLiteral("img1"));
    m_img1->setGeometry(0, 0, Width, Height);
    m_img1->setScaledContents(true);
    QPixmap picture;
    // A logo that cannot be read leaves the built-in picture; the start goes on either way.
    QImageReader reader(logoPath);
    // A missing file or an unreadable format gives a null image, which leads to the built-in
    // picture.
    if (const QImage logo = reader.read(); !logo.isNull()) {
        picture = QPixmap::fromImage(logo);
        m_showsLogo = true;
    } else {
        picture = builtInPicture();
    }
    m_img1->setPixmap(picture);

    m_lbl1 = new QLabel(QStringLiteral("Aguarde carregando"), this);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    m_lbl1->setAlignment(Qt::AlignCenter);
    // The caption starts 24 px above the bottom edge (y = 168 - 24 = 144) and is 20 px high, so it
    // ends 4 px short of the edge.
    m_lbl1->setGeometry(0, Height - 24, Width, 20);

    // With an empty dottedVersion the label reads "Versão " alone.
    m_edit1 = new QLabel(QStringLiteral("Versão ") + dottedVersion, this);
    m_edit1->setObjectName(QStringLiteral("edit1"));
    m_edit1->setGeometry(6, 4, Width - 12, 16);

    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString Tfrmsplash::versionText() const
{
    return m_edit1->text();
}

QPixmap Tfrmsplash::builtInPicture()
{
    QPixmap pixmap(Width, Height);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, Height);
    gradient.setColorAt(0, QColor(0xC0, 0xDC, 0xC0));
    gradient.setColorAt(1, QColor(0x4E, 0x8A, 0x6E));
    painter.fillRect(pixmap.rect(), gradient);
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text box is 30 px shorter than the picture (138 px), so the name is centred at y = 69,
    // above the caption strip.
    painter.drawText(pixmap.rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, QStringLiteral("Tessora"));
    return pixmap;
}

} // namespace core
