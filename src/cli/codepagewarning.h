#pragma once
// The warning of qv27k download and upload about cells whose characters the
// code page lacks (they are written as '?'): the heading and one line a cell
// on stderr. Nothing is printed when there are none.

#include "items/codepagecells.h"

class TCli;

void WarnCodePageCells(TCli &cli, const QList<TCodePageCell> &cells);
