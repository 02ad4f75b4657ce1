// The program's entry: the start-up routine on the UI thread and, once its
// message loop has ended (the window was closed), the end with 0.
#include <windows.h>

#include "toolkit/toolkit.h"
#include "ui/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ProgramMain();
    EndProgram(0);
}
