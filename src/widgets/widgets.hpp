// Everything of the widget toolkit in one include.
#pragma once

#include "widgets/button.hpp"
#include "widgets/confirm_dialog.hpp"
#include "widgets/input_field.hpp"
#include "widgets/list_record.hpp"
#include "widgets/scroll_view.hpp"
#include "widgets/sprites.hpp"
#include "widgets/text_box.hpp"
#include "widgets/theme.hpp"
#include "widgets/toolkit.hpp"
#include "widgets/widget.hpp"
#include "widgets/window.hpp"
#include "widgets/list.hpp"
