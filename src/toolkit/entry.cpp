// The program's entry: the toolkit runs the start-up routine on the UI thread
// and, once its message loop has ended (the window was closed), ends the
// program with 0.
#include <windows.h>

#include "toolkit/toolkit.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ProgramMain();
    EndProgram(0);
}
