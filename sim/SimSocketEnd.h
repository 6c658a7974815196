#pragma once

#include <QtGlobal>

class QTcpSocket;

// How the platform's network faults end a connection on the server's side.
namespace SimSocketEnd {

// Ends the connection with a reset (RST) rather than the orderly close: SO_LINGER {1, 0}, then
// close. The descriptor is closed.
void reset(qintptr descriptor);
void reset(QTcpSocket *socket);

// Takes the connection away from its socket object without a word to the client: the object
// closes its own descriptor and is done with, while the connection stays open on the descriptor
// returned (-1 when none could be had; the connection is then reset).
int takeOver(QTcpSocket *socket);

} // namespace SimSocketEnd
