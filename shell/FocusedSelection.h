// The result list shows its selection only while it has the focus.
#pragma once

class QAbstractItemView;

void hideSelectionWithoutFocus(QAbstractItemView* view);
