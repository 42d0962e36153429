/*
 * Hands the command line to DemoProduct::run and returns its exit status.
 */
#include "DemoProduct.h"

int main(int argc, char *argv[])
{
    return DemoProduct::run(argc, argv);
}
