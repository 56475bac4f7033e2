// FileDialog: the open and save dialog of every file choice in the program,
// over Qt's own file dialog. Takes the program's filter text ("Text|*.txt|All
// files|*.*", several patterns of one entry separated by ";") with its first
// entry preselected; the open dialog takes existing files only, the save
// dialog names in existing folders only and never asks before replacing a
// file. A save dialog given a default extension adds one to a name typed
// without: the chosen type's own when it has a single pattern, else the
// default. The name field holds up to 512 characters.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <string>

namespace tv {

inline constexpr int kFileNameChars = 512;

// The filter text as Qt's name filters: "Text (*.txt)", one per entry.
QStringList FileDialogFilters(const std::string& filter);
// The extension (without its dot) a name typed without one gets under the
// Qt name filter `qtFilter`: its pattern's when it has one "*.ext" pattern,
// else `defaultExtension`'s.
QString FileDialogSuffix(const QString& qtFilter, const QString& defaultExtension);

class FileDialogBox : public QFileDialog {
    Q_OBJECT
  public:
    FileDialogBox(bool save, const QString& initialName, const QString& initialFolder,
                  const QString& title, const std::string& filter, QWidget* owner,
                  const QString& defaultExtension);

    bool isSave() const { return save_; }
    QLineEdit* nameField() const;

  public slots:
    void accept() override;

  private:
    bool save_;
    QString defaultExtension_;
};

// Shows the dialog modally; the chosen path, or an empty text when the user
// cancels.
QString FileDialog(bool save, const QString& initialName, const QString& initialFolder,
                   const QString& title, const std::string& filter, QWidget* owner,
                   const QString& defaultExtension);

}  // namespace tv
