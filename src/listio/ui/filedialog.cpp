// The file dialog over Qt's.
#include "listio/ui/filedialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace tv {

// Reads the parts between the bars in pairs, caption then patterns, and puts spaces where the
// patterns had ";", as Qt expects: "Text|*.txt;*.log" gives "Text (*.txt *.log)".
QStringList FileDialogFilters(const std::string& filter) {
    const QStringList parts =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList out;
    // Testing i + 1 drops a last caption that has no patterns, and an empty filter text yields no
    // entries at all.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

QString FileDialogSuffix(const QString& qtFilter, const QString& defaultExtension) {
    // Matches only when the closing brackets hold exactly one plain extension: "text files
    // (*.txt)" gives "txt", while "(*.html *.htm)", "(*.*)" and "(*)" all fall through to the
    // default extension.
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.([^*?. ()]+)\\)$"));
    const QRegularExpressionMatch m = single.match(qtFilter);
    if (m.hasMatch()) return m.captured(1);
    QString ext = defaultExtension;
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext;
}

FileDialogBox::FileDialogBox(bool save, const QString& initialName, const QString& initialFolder,
                             const QString& title, const std::string& filter, QWidget* owner,
                             const QString& defaultExtension)
    : QFileDialog(owner, title), save_(save), defaultExtension_(defaultExtension) {
    setObjectName(QStringLiteral("FileDialog"));
    // Qt's own dialog on every desktop, so that the rules below hold everywhere.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = FileDialogFilters(filter);
    if (!filters.isEmpty()) {
        setNameFilters(filters);
        // Has to come before the suffix is worked out below, which reads the selected filter.
        selectNameFilter(filters.first());
    }
    if (!initialFolder.isEmpty()) setDirectory(initialFolder);
    if (!initialName.isEmpty()) selectFile(initialName);
    if (save && !defaultExtension.isEmpty()) {
        setDefaultSuffix(FileDialogSuffix(selectedNameFilter(), defaultExtension_));
        // Keeps the suffix in step with the type: with ".tls" as default, choosing "text files
        // (*.txt)" makes it "txt", and "all files (*.*)" brings back "tls".
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) {
            setDefaultSuffix(FileDialogSuffix(f, defaultExtension_));
        });
    }
    if (QLineEdit* name = nameField()) name->setMaxLength(kFileNameChars);
}

// Looks up the line edit inside Qt's own dialog by its object name, which relies on the native
// dialog being off. The result is null when there is no such child, so callers must test it.
QLineEdit* FileDialogBox::nameField() const {
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void FileDialogBox::accept() {
    // The type may have been chosen by the program as well as in the box.
    if (save_ && !defaultExtension_.isEmpty())
        setDefaultSuffix(FileDialogSuffix(selectedNameFilter(), defaultExtension_));
    if (save_) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.first());
            // A name in a folder that is not there is not taken: the save
            // would only fail later.
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QDir::toNativeSeparators(chosen.absolutePath()) +
                                         QStringLiteral("\nThis folder does not exist.\n"
                                                        "Check the name and try again."));
                // Leaving without the base class's accept() keeps the dialog open, so the name can
                // be corrected.
                return;
            }
        }
    }
    QFileDialog::accept();
}

QString FileDialog(bool save, const QString& initialName, const QString& initialFolder,
                   const QString& title, const std::string& filter, QWidget* owner,
                   const QString& defaultExtension) {
    FileDialogBox box(save, initialName, initialFolder, title, filter, owner, defaultExtension);
    if (box.exec() != QDialog::Accepted) return QString();
    const QStringList files = box.selectedFiles();
    // Both file modes allow a single file, so the first entry is the whole choice.
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace tv
