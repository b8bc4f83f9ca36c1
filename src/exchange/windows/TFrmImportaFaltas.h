#pragma once

#include "exchange/shortageimport/ShortageImport.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace exchange {

// The options of the shortage import: keep each order's billing condition or choose a new one,
// and the branch that bills the new orders.
class TFrmImportaFaltas : public QDialog
{
    Q_OBJECT

public:
    // `branches` lists the branches each time the dialog shows.
    explicit TFrmImportaFaltas(std::function<QStringList()> branches, QWidget* parent = nullptr);

    // Shows the dialog; nothing when it is cancelled.
    std::optional<ShortageImportOptions> ask();

    void FormShow();
    void rgfaturamentoClick();

    QButtonGroup* rgfaturamento() const { return m_rgfaturamento; }
    QLineEdit* edfat() const { return m_edfat; }
    QComboBox* JvCEMPRESA() const { return m_empresa; }

private:
    std::function<QStringList()> m_branches;
    QButtonGroup* m_rgfaturamento = nullptr;
    QLineEdit* m_edfat = nullptr;
    QComboBox* m_empresa = nullptr;
};

} // namespace exchange
