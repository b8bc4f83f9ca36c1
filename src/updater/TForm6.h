#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace updater {

// The updater's window: a small borderless strip with one status line. The update runs once,
// right after the window was first shown, and the window closes when it is over.
class TForm6 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm6(std::function<void()> update, QWidget* parent = nullptr);

    void showStatus(const QString& text);

    QLabel* Label1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    std::function<void()> m_update;
    bool m_started = false;
};

} // namespace updater
