#pragma once

// The alert of a key that a field refuses: the system's alert sound, through the
// Dialogs seam, and a short flash of the field itself, the visual bell. Most
// Linux desktops play no sound, and a refused key that selects the whole field
// would otherwise go unnoticed until the next key replaces it.

class QWidget;

// How long the field stays flashed, in milliseconds.
inline constexpr int VisualBellMilliseconds = 200;

// Sounds the alert and flashes `field`: its colours inverted and a thick frame
// drawn round it, so that the flash shows without colour too. The field keeps
// its text, selection and focus; a flash already showing starts again.
void ringBell(QWidget *field);

// True while `field` shows the flash.
bool isFlashing(const QWidget *field);
