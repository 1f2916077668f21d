#pragma once

// The component layer the window is built from: thin owners of Qt widgets
// with the names, properties and events that the form definition uses.
#include "vcl/ActnList.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ListBox.h"
#include "vcl/Menus.h"
