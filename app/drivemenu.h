// File > Drive: the drive box's choices as a menu, for the keyboard.
#pragma once

class QMenu;
class TMainForm;

// The submenu, placed at the top of File; it lists the drives afresh each time it opens and a
// choice goes the drive box's way (asking first when something is unwritten).
QMenu* AddDriveMenu(TMainForm& form);
