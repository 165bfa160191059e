/*
 * Wraps the included model tables in function-local static ArithModel objects, built on first use,
 * and gives access to the pointer type map and to the fragment string of each byte code.
 */
#include "thesaurus/ThesaurusModels.h"

namespace lexi {

namespace thesaurus_models {
#include "thesaurus/ThesaurusModels.inc"
}  // namespace thesaurus_models

const ArithModel& HeaderTypeModel() {
  static const ArithModel m{&thesaurus_models::kHeaderTypeRows[0][0], 13, 14};
  return m;
}
const ArithModel& PairModel() {
  static const ArithModel m{&thesaurus_models::kPairRows[0][0], 1, 29};
  return m;
}
const ArithModel& CountModel() {
  static const ArithModel m{&thesaurus_models::kCountRows[0][0], 1, 129};
  return m;
}
const ArithModel& WordModel() {
  static const ArithModel m{&thesaurus_models::kWordRows[0][0], 44, 45};
  return m;
}
std::span<const PointerTypeMapping> PointerTypeMap() { return thesaurus_models::kPointerTypeMap; }
// Returns null for a code without a fragment; both the packer and the unpacker test for that null.
const char* SynsetFragment(uint8_t code) { return thesaurus_models::kFragments[code]; }

}  // namespace lexi
