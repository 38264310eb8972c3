/*
 * Hands the command line to the application object and returns its status.
 */
#include "qt/tavro_app.h"

int main(int argc, char** argv) {
  tavro::CTAVROApp app;
  return app.Run(argc, argv);
}
