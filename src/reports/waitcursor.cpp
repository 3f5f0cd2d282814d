/*
 * Sets Qt's override wait cursor on construction and restores it on destruction.
 */
#include "reports/waitcursor.h"

#include <QApplication>

TWaitCursorScope::TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursorScope::~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }
