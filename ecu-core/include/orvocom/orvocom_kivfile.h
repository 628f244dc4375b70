#pragma once
// Reading and writing a whole definition through the definition file stream: the body of every
// version from V2.00 to V3.34, the version dispatch and the completion after reading.

#include <cstdint>

namespace orvocom {

class Kiv;
class KivArchive;

namespace kivfile {

/// The body of V3.15 to V3.34 (codes 16 to 35). Returns true; every failure is an exception.
bool readCurrent(Kiv& kiv, KivArchive& ar);
/// Writes the header and the body at the stream's version (codes 14 and 16 to 35).
bool writeCurrent(const Kiv& kiv, KivArchive& ar);
/// The older readers. From V3.09 the records are those of the current reader at the file's
/// version; before it fixed-size records parsed field by field (V2.00: its own layout).
bool readV3_13(Kiv& kiv, KivArchive& ar);
bool readV3_12(Kiv& kiv, KivArchive& ar);
bool readV3_11(Kiv& kiv, KivArchive& ar);
bool readV3_10(Kiv& kiv, KivArchive& ar);
bool readV3_09(Kiv& kiv, KivArchive& ar);
bool readV3_08(Kiv& kiv, KivArchive& ar);
bool readV3_07(Kiv& kiv, KivArchive& ar);
bool readV3_06(Kiv& kiv, KivArchive& ar);
bool readV3_05(Kiv& kiv, KivArchive& ar);
bool readV3_04(Kiv& kiv, KivArchive& ar);
bool readV3_03(Kiv& kiv, KivArchive& ar);
bool readV3_02(Kiv& kiv, KivArchive& ar);
bool readV3_01(Kiv& kiv, KivArchive& ar);
bool readV3_00(Kiv& kiv, KivArchive& ar);
bool readV2_00(Kiv& kiv, KivArchive& ar);
/// The older writers; what the version cannot hold is left out with a warning on the stream.
bool writeV3_06(const Kiv& kiv, KivArchive& ar);
bool writeV3_09(const Kiv& kiv, KivArchive& ar);
bool writeV3_10(const Kiv& kiv, KivArchive& ar);
bool writeV3_11(const Kiv& kiv, KivArchive& ar);
bool writeV3_12(const Kiv& kiv, KivArchive& ar);
/// The fixed-record bodies of V3.00 to V3.08 (codes 1 to 9) and of V2.00 (code 0).
bool readFixedRecords(Kiv& kiv, KivArchive& ar);
bool writeFixedRecords(const Kiv& kiv, KivArchive& ar);
/// The warnings for the definition-level sections the stream's version cannot hold.
void warnLostDefinitionSections(const Kiv& kiv, KivArchive& ar);
/// Refuses a definition whose log maps one count byte cannot hold.
void checkLogMapCount(const Kiv& kiv);
/// Channels naming their map by number get the map's kind: 1 for the fuel maps, else 2.
void deriveLinkedMapKinds(Kiv& kiv);
/// Ties the objects that were read to each other and to the definition.
void completeAfterRead(Kiv& kiv);
/// The version dispatch in the stream's direction.
void serialize(Kiv& kiv, KivArchive& ar);

} // namespace kivfile
} // namespace orvocom
