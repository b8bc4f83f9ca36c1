#pragma once

#include "core/config/ProgramSettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace exchange {

// The settings window: the order program in use with its folders and file names. Choosing a
// program stores it at once; closing the window stores the folders and names.
class TFrmPrograms : public QDialog
{
    Q_OBJECT

public:
    TFrmPrograms(core::ProgramSettings& settings, const QString& userCode, const QString& version, const QString& libraryVersion,
                 QWidget* parent = nullptr);

    QComboBox* cxDBLookupComboBox1() const { return m_programs; }
    QLineEdit* field(const QString& name) const;
    // The folder picker beside a folder field (its name + "Picker").
    QToolButton* picker(const QString& name) const;

    // `FormResize`: the folder pickers take the picture Icons\DIRECTRY.BMP when it is there.
    void FormResize();

    // `FormClose`: true when what was typed could be stored (otherwise the window stays open).
    bool store();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void DBLookupComboBox1CloseUp();
    void showProgram(int codigo);

    core::ProgramSettings& m_settings;
    QComboBox* m_programs = nullptr;
    QLabel* m_descricao = nullptr;
    QList<QLineEdit*> m_fields;
    core::ProgramRow m_row;
};

} // namespace exchange
