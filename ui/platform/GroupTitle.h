#pragma once

// A group box title that a control of the box reaches up under: the layout puts
// the control's top a few pixels below the box's top edge, and a title drawn in
// a stand-in face wider or taller than the layout's would be covered by it.

class QGroupBox;

// Draws the title of `box` once more above the box's controls, on the box's
// background, so that it stays whole over a control that reaches under it. The
// controls keep their places and sizes, and their own drawing; the title takes
// no mouse input. Placed each time the box is shown, once its font is loaded.
void drawTitleAbove(QGroupBox *box);
