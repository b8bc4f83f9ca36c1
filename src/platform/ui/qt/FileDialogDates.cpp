#include "platform/ui/qt/FileDialogDates.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace platform::ui {

namespace {

// The file system model's date column as the program writes dates; everything else as it is.
class PortugueseDatesModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == DateColumn && role == Qt::DisplayRole) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                return modified.isValid() ? modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int DateColumn = 3; // name, size, type, date
};

} // namespace

void usePortugueseDates(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new PortugueseDatesModel(&dialog));
    // Once shown (the dialog sets its columns as it shows), the date column takes a whole date
    // and its title.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (dialog.width() < 760)
            dialog.resize(760, dialog.height());
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return;
        const QFontMetrics metrics(view->font());
        const QString title = view->model() ? view->model()->headerData(3, Qt::Horizontal).toString() : QString();
        const int wanted = std::max(metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00")),
                                    QFontMetrics(view->header()->font()).horizontalAdvance(title)) + 24;
        if (view->header()->sectionSize(3) < wanted)
            view->header()->resizeSection(3, wanted);
    });
}

} // namespace platform::ui
