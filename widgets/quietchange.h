#pragma once

class QLineEdit;
class QString;

namespace orinote {

// Writes text into a box without telling screen readers: what changes by
// itself all the time (a clock) would otherwise be read out again and again
// and keep a braille display flickering. They still read the box when the
// user goes to it.
void SetTextQuietly(QLineEdit *box, const QString &text);

}  // namespace orinote
