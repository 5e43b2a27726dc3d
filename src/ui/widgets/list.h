#pragma once

// The settings-row kit: one row whose behaviour comes from its action, section headers and
// builders, and the selectable rows of the list editors.
//
// These are widgets, one tree per row, for short lists: a settings page of a few dozen rows.
// Long or live lists (proxies, logs, requests, editor lists of thousands of lines) are item
// models drawn by a QStyledItemDelegate in a list view instead, with a QSortFilterProxyModel
// for search; see LogListModel, LogItemDelegate and LogsPage for the pattern. "Delegate" means
// Qt's item delegate only; what a row does when used is its RowAction.

// What this header offered before the rows had headers of their own.
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/dialog_result.h"
#include "ui/widgets/radio_group.h"

#include "ui/widgets/input_list_item.h"
#include "ui/widgets/list_header.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/list_tile.h"
#include "ui/widgets/row_action.h"
#include "ui/widgets/selected_list_item.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
