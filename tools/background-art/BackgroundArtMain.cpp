#include "BackgroundArt.h"

#include "common/ImageToolMain.h"

// varnelle-background-art FILE: draws the background picture and writes it to
// FILE as PNG.
int main (int argc, char** argv)
{
    return runImageTool (argc, argv, "varnelle-background-art", drawBackgroundArt);
}
