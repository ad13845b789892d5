// Compiled by the test layer_view_refuses_higher_header with the include path
// of the lex layer: its own header is found, the driver's is not.
#include "lex/scanner.h"
#include "driver/line_assembler.h"
