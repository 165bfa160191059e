#pragma once
// Second-order similarity of keywords: the cosine of two items' profiles of
// first-order coefficients.
//
// For items i and j of the n x n first-order matrix M (coefficients off the
// diagonal), the profile pair runs over every k other than i and j:
// x = M(i, k), y = M(j, k), each replaced by 2x - 1 in the probabilistic
// variant, and the similarity is sum(xy) / sqrt(sum(x^2) x sum(y^2)), 0 when
// either sum of squares is 0.
//
// SecondOrderSimilarity computes every pair at once: with Y the transformed
// matrix with its diagonal set to 0, the sum over k outside {i, j} of
// Y(i, k) Y(j, k) is (Y Y^T)(i, j), and the profile's sum of squares is the
// row's sum of squares less Y(i, j)^2. The product is formed in double, a
// block of rows at a time over the upper triangle, so the cost is one
// matrix product instead of n^2 separate loops over n.
#include "engine/EventPump.h"
#include "engine/Matrices.h"

namespace lexi {

// The profile cosine of items i <> j (1-based) over the first n rows and
// columns of m; variant 2 compares 2x - 1. Never NaN: a zero sum of squares
// gives 0, and the result lies in [-1, 1].
double ProfileCosine(const SingleMatrix& m, int n, int i, int j, int variant);

// The second-order matrix of the first n rows and columns of m: every
// off-diagonal cell replaced by its profile cosine, the diagonal kept.
// Progress (p x 100 / n for the rows done) and events through pump; false
// when Stop was pressed, m then only partly replaced. The values equal
// ProfileCosine's up to rounding.
bool SecondOrderSimilarity(SingleMatrix& m, int n, int variant, EventPump& pump);

}  // namespace lexi
