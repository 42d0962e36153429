/*
 * Hands the command line to SuiteOpener and exits with its status.
 */
#include "SuiteOpener.h"

int main(int argc, char *argv[])
{
    return SuiteOpener().run(argc, argv);
}
