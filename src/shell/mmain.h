#pragma once
// mMain: the program's start-up procedure.

// Loads, shows and paints the events window, then opens the first main window, whose load fills
// its trees. The loaded windows keep the program running after it returns.
void Main();
