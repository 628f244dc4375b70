#pragma once
// Reading and writing a whole definition through the definition file stream: the body of the
// versions from V3.15 on, the version dispatch and the completion after reading.

#include <cstdint>

namespace orvocom {

class Kiv;
class KivArchive;

namespace kivfile {

/// The body of V3.15 to V3.34 (codes 16 to 35). Returns true; every failure is an exception.
bool readCurrent(Kiv& kiv, KivArchive& ar);
/// Writes the header and the body at the stream's version (codes 14 and 16 to 35).
bool writeCurrent(const Kiv& kiv, KivArchive& ar);
/// Ties the objects that were read to each other and to the definition.
void completeAfterRead(Kiv& kiv);
/// The version dispatch in the stream's direction.
void serialize(Kiv& kiv, KivArchive& ar);

} // namespace kivfile
} // namespace orvocom
