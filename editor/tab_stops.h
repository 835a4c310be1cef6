// The " Set Tab Stops " dialog (603).
#pragma once

void tab_stop_dialog();
