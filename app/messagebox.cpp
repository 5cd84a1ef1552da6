// TMessageBox: text folded under "Show details" before it can push the buttons off the screen.
#include "app/messagebox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>

namespace {

// A box of this much stays well within a 1024x600 screen.
constexpr qsizetype kShownLines = 12;
constexpr qsizetype kShownChars = 1200;

QString joinedParts(const QStringList& parts) {
  QStringList kept;
  for (const QString& part : parts) {
    if (!part.isEmpty()) kept.append(part);
  }
  return kept.join(QLatin1Char('\n'));
}

}  // namespace

QString TBoxText::Joined() const { return joinedParts({text, details, footer}); }

TBoxText TBoxText::Fitted() const {
  const QStringList lines = text.split(QLatin1Char('\n'));
  qsizetype kept = 0;
  qsizetype chars = 0;
  while (kept < lines.size() && kept < kShownLines && chars + lines[kept].size() <= kShownChars) {
    chars += lines[kept].size() + 1;
    ++kept;
  }
  if (kept == lines.size()) return *this;
  // One line longer than a box holds is still shown, cut, rather than nothing at all.
  if (kept == 0) {
    TBoxText fitted = *this;
    fitted.text = text.left(kShownChars) + QStringLiteral("\u2026");
    fitted.details = joinedParts({text, details});
    return fitted;
  }
  const qsizetype moved = lines.size() - kept;
  TBoxText fitted = *this;
  fitted.text =
      QStringList(lines.mid(0, kept)).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026 ") +
      (moved == 1
           ? QCoreApplication::translate("TMessageBox", "and 1 more line under Show details.")
           : QCoreApplication::translate("TMessageBox", "and %n more lines under Show details.",
                                         nullptr, static_cast<int>(moved)));
  fitted.details = joinedParts({QStringList(lines.mid(kept)).join(QLatin1Char('\n')), details});
  return fitted;
}

int TMessageBox::Exec(QWidget* parent, QMessageBox::Icon icon, const TBoxText& said,
                      const QStringList& buttons, bool* dontAskAgain) {
  const TBoxText fitted = said.Fitted();
  const QString shown =
      fitted.footer.isEmpty() ? fitted.text : fitted.text + QStringLiteral("\n\n") + fitted.footer;
  QMessageBox box(icon, QStringLiteral("Trackdeck"), shown, QMessageBox::NoButton, parent);
  QList<QAbstractButton*> added;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    // One button has the reject role at most: with two, Qt gives Esc and close to neither.
    const auto role = i == 0                    ? QMessageBox::AcceptRole
                      : i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                : QMessageBox::DestructiveRole;
    added.append(box.addButton(buttons[i], role));
  }
  if (!added.isEmpty()) {
    // The safe answer is the default: Enter never deletes or discards.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.last()));
    box.setEscapeButton(added.last());
  }
  if (!fitted.details.isEmpty()) box.setDetailedText(fitted.details);
  QCheckBox* dontAsk = nullptr;
  if (dontAskAgain != nullptr) {
    dontAsk = new QCheckBox(QCoreApplication::translate("TMessageBox", "Don't ask again"), &box);
    box.setCheckBox(dontAsk);
  }
  box.exec();
  if (dontAsk != nullptr) *dontAskAgain = dontAsk->isChecked();
  const auto chosen = added.indexOf(box.clickedButton());
  return chosen < 0 ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(chosen);
}
