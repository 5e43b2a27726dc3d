#pragma once

#include <QString>

namespace ovra {

// The text content of an HTML document's body: the text of every text node in document order,
// joined with nothing between them; markup and comments dropped, character references decoded.
// What an HTML parser would put in the head (a leading <head>, <title>, <style>, <script>) is
// not body text. Meant for the short descriptions the panel sends, not for whole pages.
QString htmlBodyText(const QString &html);

} // namespace ovra
