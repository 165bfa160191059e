#pragma once
// The five morphology lists of the thesaurus database, made from WordNet's
// exception files, its adjective index and the en_US hunspell dictionary.
#include <filesystem>

#include "thesaurus/WordMorpher.h"

namespace lexi::thesaurus_db {

// `wordnetDir` holds noun.exc, verb.exc, adj.exc and index.adj; `dicPath`
// is en_US.dic with en_US.aff beside it.
TWordMorpher BuildMorphologyLists(const std::filesystem::path& wordnetDir, const std::filesystem::path& dicPath);

}  // namespace lexi::thesaurus_db
