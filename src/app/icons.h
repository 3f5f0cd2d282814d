#pragma once
// Pictures of the program, painted at run time so that they scale cleanly
// and need no image files: toolbar glyphs, the logo and the About picture.

#include <QIcon>
#include <QPixmap>

enum class TGlyph { New, Open, Save, Preferences, Comm, Test, Download, Upload, Report, Exit };

QIcon GlyphIcon(TGlyph glyph);
QPixmap LogoPixmap(const QSize &size);    // the logo at the right end of the top area
QPixmap AboutPixmap(const QSize &size);   // the About box picture
