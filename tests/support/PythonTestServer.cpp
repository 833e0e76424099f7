/*
 * Returns the interpreter that the build names in VELLUMAR_PYTHON.
 */
#include "tests/support/PythonTestServer.h"

QString PythonTestServer::interpreter() { return QStringLiteral(VELLUMAR_PYTHON); }
