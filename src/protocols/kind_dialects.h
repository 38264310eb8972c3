#pragma once
// The dialect of each rig kind, for the kind table. Each is one shared, stateless object.

#include "protocols/rig_dialect.h"

namespace tavro {

const IRigDialect& IcomDialect();    // CI-V: listens to the rig's reports, asked once on open
const IRigDialect& Yaesu1Dialect();  // five-byte binary commands, the 817 family
const IRigDialect& Yaesu2Dialect();  // five-byte binary commands, sixteen-byte status, the 1000MP family
const IRigDialect& Yaesu3Dialect();  // ASCII commands ending in ";", the FTDX5000 family
const IRigDialect& KenwoodDialect(); // Kenwood/Elecraft ASCII CAT: pushes its changes, else polled
const IRigDialect& HamlibDialect();  // Hamlib's network protocol (rigctld, gqrx, SDR++), one line per command

}  // namespace tavro
