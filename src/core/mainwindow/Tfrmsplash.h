#pragma once

#include <QWidget>

class QLabel;

namespace core {

// The splash window shown while the main window is created (which includes the database
// upgrade, so it may stay up for a while).
class Tfrmsplash : public QWidget
{
    Q_OBJECT
public:
    // `logoPath`: a picture that replaces the built-in one when it can be loaded.
    // `dottedVersion`: the program's version ("1.2.0.15."), empty when unknown.
    Tfrmsplash(const QString& logoPath, const QString& dottedVersion, QWidget* parent = nullptr);

    QString versionText() const;
    // True when the picture shown came from the logo file.
    bool showsLogo() const { return m_showsLogo; }

private:
    static QPixmap builtInPicture();

    QLabel* m_img1 = nullptr;
    QLabel* m_lbl1 = nullptr;
    QLabel* m_edit1 = nullptr;
    bool m_showsLogo = false;
};

} // namespace core
