/*
 * Runs the whole program on the Win16 platform and returns its exit status.
 */
#include "app/app_run.h"

int main(int argc, char** argv) {
    return quorvel::RunQuorvel(argc, argv, quorvel::Win16Platform());
}
