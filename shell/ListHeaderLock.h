// Keeps the user from changing the result list's column widths.
#pragma once

class QTableView;

// Column dividers can no longer be dragged nor double-clicked to fit; the widths set by the
// program stay. Header clicks, scrolling, selection and the context menu are not affected.
void lockListHeader(QTableView* list);
