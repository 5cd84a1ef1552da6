// TMessageBox: the window's boxes, kept within the screen however much they list.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

// What a box says: the text read first, the list behind "Show details" (it
// scrolls there), and the line just above the buttons (the question, or where to read more).
struct TBoxText {
  QString text;
  QString details;
  QString footer;

  // All of it in one string, as the window's test hooks take it.
  [[nodiscard]] QString Joined() const;
  // Text too long for a box keeps its first lines and a count; the rest leads the details.
  [[nodiscard]] TBoxText Fitted() const;
};

class TMessageBox {
 public:
  // Shows the box and returns the index of the button chosen. The last button is the
  // safe answer: the default, and what Esc and the title-bar close choose.
  [[nodiscard]] static int Exec(QWidget* parent, QMessageBox::Icon icon, const TBoxText& said,
                                const QStringList& buttons, bool* dontAskAgain = nullptr);
};
