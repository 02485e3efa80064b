/*
 * Declares, with C linkage, the Fortran entry points for LU factorisation and solve, condition
 * estimation, the matrix norm, the general eigenproblem and the symmetric tridiagonal route
 * (reduction, eigenvalues, eigenvectors, back-transformation). Each std::size_t parameter is the
 * length of a preceding character argument, in the same order. Matrices are column-major with
 * leading dimension lda.
 */
#pragma once
// Prototypes of the few LAPACK routines the dense code calls (Fortran calling
// convention: everything by pointer, hidden lengths of character arguments
// last). Included by .cpp files only.

#include <cstddef>

extern "C" {
// LU with partial pivoting, done in place; ipiv receives 1-based row swaps, and the factors feed
// dgetrs and dgecon.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t transLength);
// anorm must be the norm of the original matrix, taken with dlange before dgetrf overwrites it.
void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm,
             double* rcond, double* work, int* iwork, int* info, std::size_t normLength);
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda,
               double* work, std::size_t normLength);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
            double* work, const int* lwork, int* info, std::size_t jobvlLength,
            std::size_t jobvrLength);
// Reduces a symmetric matrix to a tridiagonal one (d, e); the reflectors stay in a and tau so that
// dormtr can map tridiagonal eigenvectors back.
void dsytrd_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e,
             double* tau, double* work, const int* lwork, int* info, std::size_t uploLength);
void dsterf_(const int* n, double* d, double* e, int* info);
void dstemr_(const char* jobz, const char* range, const int* n, double* d, double* e, const double* vl,
             const double* vu, const int* il, const int* iu, int* m, double* w, double* z,
             const int* ldz, const int* nzc, int* isuppz, int* tryrac, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t jobzLength,
             std::size_t rangeLength);
void dormtr_(const char* side, const char* uplo, const char* trans, const int* m, const int* n,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc,
             double* work, const int* lwork, int* info, std::size_t sideLength,
             std::size_t uploLength, std::size_t transLength);
}
