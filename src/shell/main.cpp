/*
 * Hands the command line to runNorvale() and returns its exit code.
 */
#include "shell/NorvaleMain.h"

int main(int argc, char **argv)
{
    return nvl::runNorvale(argc, argv);
}
