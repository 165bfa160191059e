#pragma once
// Leading eigenpairs of symmetric matrices for the classical start of the
// scaling maps: a full decomposition for small matrices, Lanczos iterations
// for the few leading pairs of large ones.
#include <vector>

#include "maps/HugeArrays.h"

namespace lexi {

enum class EigenRoute { Automatic, Full, Lanczos };

// From this order on, the automatic route uses Lanczos iterations: below it
// the full decomposition costs less than a millisecond or two anyway.
constexpr int kLanczosFromOrder = 120;

// The m leading eigenpairs, largest eigenvalue first in the algebraic sense,
// of the symmetric n x n matrix a (its lower triangle is read). vectors
// becomes n x m, eigenvector k in column k (unit length, sign as the solver
// gives it). False when the solver did not converge.
bool LeadingEigenpairs(const T2dMatrix& a, int m, EigenRoute route, std::vector<double>& values, T2dMatrix& vectors);

// The m leading eigenpairs of matrix (n x n). Returns 0, or the first error
// of the checks in this order, a later one overriding an earlier one:
// tolerance <= 0 gives 2, maxIterations <= 0 gives 3, m <= 0 or m > n gives
// 4, n <= 0 gives 1; a solver that does not converge gives 5. Every
// eigenvector is divided by its component of largest magnitude (the first
// of equals), unless that is at most 1e-15. The tolerance and the iteration
// limit are only checked: the solver keeps its own.
int PowerMethodEigen(const T2dMatrix& matrix, T2dMatrix& vectors, THugeDoubleArray& values, double tolerance,
                     int maxIterations, int m, EigenRoute route = EigenRoute::Automatic);

}  // namespace lexi
