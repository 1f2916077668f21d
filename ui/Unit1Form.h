#pragma once

class TForm1;

// Creates the window's components with their stored settings and binds their
// events: the form's definition, read when the form is constructed.
void ReadForm1(TForm1& form);
