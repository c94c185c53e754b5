/*
 * Builds the question shown when the maker's window is about to close with work that would be
 * lost, and the German sentence that lists what would be lost. AskBeforeClosing runs a modal
 * QMessageBox, chooses its buttons according to whether conversion is running, and maps the
 * clicked button to a CloseAnswer. UnsavedText counts the places' picture changes and name changes
 * in a PlaceEdits. It then joins the non-zero counts into one sentence.
 */
#include "maker/window/CloseQuestion.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace tandolo {

namespace {

// "3 neue Bilder", "1 Bild wird entfernt".
QString Counted(int count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular text; 0 and 2 or more take the plural. %1
    // becomes the count, so Counted(3, "%1 neues Bild", "%1 neue Bilder") gives "3 neue Bilder".
    return QString::fromUtf8(count == 1 ? one : many).arg(count);
}

} // namespace

CloseAnswer AskBeforeClosing(QWidget* window, bool converting, const PlaceEdits& edits) {
    QMessageBox question(QMessageBox::Question, window->windowTitle(),
                         converting ? QStringLiteral("Es werden noch Fotos umgewandelt. "
                                                     "Ohne Speichern schließen?")
                                    : UnsavedText(edits),
                         QMessageBox::NoButton, window);
    // save stays null while photos are converting, so no Save button exists and the check before
    // returning Save cannot match.
    QPushButton* save = nullptr;
    if (!converting) {
        save = question.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    }
    QPushButton* discard = question.addButton(QStringLiteral("Ohne Speichern schließen"),
                                              QMessageBox::DestructiveRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Enter presses Save when it is offered and Cancel otherwise, so the default never discards.
    question.setDefaultButton(save != nullptr ? save : cancel);
    question.setEscapeButton(cancel);
    question.exec();
    if (save != nullptr && question.clickedButton() == save) {
        return CloseAnswer::Save;
    }
    // Any button other than discard, including a close with no button clicked, counts as Cancel.
    return question.clickedButton() == discard ? CloseAnswer::Discard : CloseAnswer::Cancel;
}

QString UnsavedText(const PlaceEdits& edits) {
    int added = 0;
    int removed = 0;
    int named = 0;
    int unnamed = 0;
    // The picture counters and the name counters are kept apart, so a place with a new picture and
    // a new name adds to both.
    for (int place = 0; place < PlaceCount; ++place) {
        added += edits.Change(place) == PlaceChange::NewPicture ? 1 : 0;
        removed += edits.Change(place) == PlaceChange::Removed ? 1 : 0;
        named += edits.NameChangeOf(place) == NameChange::NewName ? 1 : 0;
        unnamed += edits.NameChangeOf(place) == NameChange::Removed ? 1 : 0;
    }
    QStringList parts;
    if (added > 0) {
        parts << Counted(added, "%1 neues Bild", "%1 neue Bilder");
    }
    if (removed > 0) {
        parts << Counted(removed, "%1 Bild, das entfernt wird", "%1 Bilder, die entfernt werden");
    }
    if (named > 0) {
        parts << Counted(named, "%1 neuer Name", "%1 neue Namen");
    }
    if (unnamed > 0) {
        parts << Counted(unnamed, "%1 Name, der entfernt wird", "%1 Namen, die entfernt werden");
    }
    // "a, b und c".
    const QString last = parts.takeLast();
    // For three parts, e.g. added 2, named 1 and unnamed 1, the result is "2 neue Bilder, 1 neuer
    // Name und 1 Name, der entfernt wird".
    const QString all =
        parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    return QStringLiteral("Noch nicht gespeichert: %1.").arg(all);
}

} // namespace tandolo
