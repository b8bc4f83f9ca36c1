#include "platform/ui/qt/FileDialogDates.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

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
}

} // namespace platform::ui
