#include "app/qt_dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

QString QtDialogs::qt_filter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break; // the "||" terminator
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<SaveFileChoice> QtDialogs::run_save_file(const std::string& defaultExt,
                                                       const std::string& initialName,
                                                       const std::string& filter) {
    // A dialog object of its own (not the static helper) so that the working
    // directory is left alone and the default suffix applies.
    QFileDialog dialog(parent_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::currentPath());
    dialog.setNameFilter(qt_filter(filter));
    dialog.setDefaultSuffix(QString::fromStdString(defaultExt));
    // "*.ext" as the initial name only pre-fills the pattern; keep it out of
    // the name box when it is a wildcard so the user types a real name.
    const QString initial = QString::fromStdString(initialName);
    if (!initial.contains('*'))
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    SaveFileChoice choice;
    choice.path = QFile::encodeName(path).toStdString();
    choice.ext = QFileInfo(path).suffix().toStdString();
    return choice;
}

std::optional<Rgb8> QtDialogs::run_choose_color(Rgb8 initial) {
    const QColor chosen = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), parent_);
    if (!chosen.isValid())
        return std::nullopt;
    return Rgb8{static_cast<unsigned char>(chosen.red()),
                static_cast<unsigned char>(chosen.green()),
                static_cast<unsigned char>(chosen.blue())};
}

bool QtDialogs::run_ok_cancel(const std::string& text) {
    // Cancel is the default: the destructive answer is never the Enter key's.
    return QMessageBox::question(parent_, QStringLiteral("Lumivo"), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}
