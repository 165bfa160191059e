#pragma once
// Agglomerative clustering by group-average linkage over a similarity
// matrix, the dendrogram's leaf order and the default number of clusters.
//
// n items are merged in n - 1 steps. Each step joins the pair of current
// clusters with the largest (or smallest) similarity; the merged cluster's
// similarity to every other cluster i becomes
//   s(i, a) := (size(a) x s(i, a) + size(b) x s(i, b)) / (size(a) + size(b)),
// computed in double and stored back into a single-precision cell, and it
// keeps the smaller label a. Clusters are scanned in increasing order of
// their labels, pairs (a, b) with a < b by a, then by b; a pair equal to the
// best so far replaces it, so ties go to the last pair of that scan (largest
// a, then largest b).
//
// Two versions give the same steps, labels and values:
//   - AgglomerateClusters: rows and columns are never moved; every row keeps
//     its best partner (the largest partner on ties) and only the rows whose
//     partner or cell changed are searched again, so a step costs O(n)
//     except for those rows;
//   - AgglomerateClustersByScan: the literal scan of every pair of a matrix
//     that loses the merged row and column at each step (O(n^3)), kept as
//     the reference the fast version is checked and measured against.
#include <functional>
#include <string>
#include <vector>

#include "engine/Matrices.h"

namespace lexi {

// One step: the labels (item numbers, 1-based) of the two clusters merged,
// a < b. The merged cluster is known as a afterwards.
struct ClusterMerge {
  int a = 0;
  int b = 0;
  bool operator==(const ClusterMerge&) const = default;
};

// The steps of a clustering, step t at index t - 1.
struct ClusterSteps {
  std::vector<ClusterMerge> Merges;
  // The merge value of each step: the similarity cell of the pair merged.
  std::vector<double> MergeValues;
};

// Which pair a step merges.
enum class MergeOrder { LargestFirst, SmallestFirst };

// Called on odd steps t with t / (n - 1) x 100.
using ClusterProgress = std::function<void(double percent)>;

// The n - 1 steps over the first n rows and columns of similarity (only the
// cells above the diagonal are read; the matrix is left as it was). Nothing
// when n < 2.
ClusterSteps AgglomerateClusters(SingleMatrix& similarity, int n, MergeOrder order,
                                 const ClusterProgress& progress = {});

// ---- The literal version over a shrinking matrix ----

// The current clusters of the literal version: row and column k of the
// matrix belong to Labels[k - 1], of Sizes[k - 1] items; m of them remain.
struct ShrinkingClusters {
  SingleMatrix Similarity;
  std::vector<int> Labels;
  std::vector<int> Sizes;
  int m = 0;
};

// The pair a step chooses: rows a < b of the current matrix and its cell.
struct ClusterPair {
  int a = 0;
  int b = 0;
  double value = 0;
};

// The search of one step: best := -10,000.0 (largest first) or 100,000.0
// (smallest first), then every pair in scan order; a cell greater (less)
// than or equal to the best becomes the best. When no cell qualifies (all
// beyond the start value) the last pair is taken with its own cell.
ClusterPair FindMaxSimilarityPair(ShrinkingClusters& clusters);
ClusterPair FindMinSimilarityPair(ShrinkingClusters& clusters);
// Merges rows a and b: row and column a take the group averages, row and
// column b, b's label and size go, m shrinks by one.
void MergeClusterPair(ShrinkingClusters& clusters, const ClusterPair& pair);
// The literal agglomeration of the first n rows and columns of similarity
// (consumed).
ClusterSteps AgglomerateClustersByScan(SingleMatrix similarity, int n, MergeOrder order,
                                       const ClusterProgress& progress = {});

// The group average of the cells of clusters a and b against one other
// cluster, rounded to a single-precision cell (the one formula of both
// versions).
float GroupAverage(float sia, float sib, int sizeA, int sizeB);

// ---- After the agglomeration ----

// The left-to-right order of the n leaves (item numbers): starting from
// 1..n, each step moves b's block right after a's block. Every cluster's
// members end up contiguous, its first part (the smaller label) first.
std::vector<int> OrderDendrogramLeaves(const std::vector<ClusterMerge>& merges, int n);

// The default number of clusters for n items: with F and L the merge values
// of the first and the last step, the number of steps whose value is below
// |F - L| / 2.5, at most n div 4, and at least 1 (one cluster when n <= 3 or
// no step is below the threshold: 0 clusters would colour every leaf on its
// own while the window's boxes show 1).
int DefaultClusterCount(const std::vector<double>& mergeValues, int n);

// The cluster number (1..k) of every item (index i - 1 for item i) when
// the tree is cut into k clusters: the first n - k merges joined, each
// cluster keeping its smallest item, then numbered 1, 2, 3, ... in the
// order their first member comes along the leaf order (item order when
// leafOrder is empty). Every item 1 when k <= 1; each its own cluster when
// k >= n.
std::vector<int> ClusterMembership(int n, const std::vector<ClusterMerge>& merges, const std::vector<int>& leafOrder,
                                   int k);

// The members of item's cluster along the leaf order as search words: ";"
// then every name followed by ";". Empty when item is outside 1..n.
std::string ClusterMembersAsSearchWords(const std::vector<std::string>& names, const std::vector<int>& leafOrder,
                                        const std::vector<int>& clusters, int item);

// The cluster file lines of a clustering in memory: n, the names in leaf
// order, then "a b" per merge. names[k - 1] is item k.
std::vector<std::string> ClusterFileLinesOf(const std::vector<std::string>& names, const ClusterSteps& steps,
                                            const std::vector<int>& leafOrder);

// The step lines: name of a, TAB, name of b, TAB, the merge value with 3
// decimals ("." as separator); a value above 1.0 reads 1.0 unless unclamped
// (the frequency-based coefficient). names[k - 1] is item k.
std::vector<std::string> ClusterStepTexts(const ClusterSteps& steps, const std::vector<std::string>& names,
                                          bool unclamped);

}  // namespace lexi
