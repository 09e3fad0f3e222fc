/**
 * Compile-time patches of three's stock materials. Each material keeps one
 * list of patches and one program cache key: without the key three tells
 * programs apart by the text of `onBeforeCompile`, which is the same for
 * every material one factory patches, and would hand one the other's program.
 */
import type { Material, WebGLProgramParametersWithUniforms } from 'three';

export type ShaderPatch = (shader: WebGLProgramParametersWithUniforms) => void;

interface Patches {
  key: string;
  readonly list: ShaderPatch[];
}

const patchesOf = new WeakMap<Material, Patches>();

/**
 * Adds a patch to a material. `key` answers the material's new program cache
 * key from the one it had ("" before the first patch).
 */
export function patchMaterial<M extends Material>(
  material: M,
  key: (previous: string) => string,
  patch: ShaderPatch,
): M {
  let patches = patchesOf.get(material);
  if (patches === undefined) {
    const created: Patches = { key: '', list: [] };
    patches = created;
    patchesOf.set(material, created);
    material.onBeforeCompile = (shader) => {
      for (const p of created.list) p(shader);
    };
    material.customProgramCacheKey = () => created.key;
  }
  patches.key = key(patches.key);
  patches.list.push(patch);
  material.needsUpdate = true;
  return material;
}

/** The program cache key the patches gave a material, "" when it has none. */
export function patchKey(material: Material): string {
  return patchesOf.get(material)?.key ?? '';
}

export type Stage = 'vertex' | 'fragment';
export type Placement = 'before' | 'after' | 'replace';

/**
 * Puts code at one of the shader's `#include <chunk>` lines. A chunk that
 * isn't there throws, naming the material: a renamed chunk would otherwise
 * leave the patch silently undone.
 */
export function inject(
  shader: WebGLProgramParametersWithUniforms,
  stage: Stage,
  chunk: string,
  placement: Placement,
  code: string,
  material: string,
): void {
  const line = `#include <${chunk}>`;
  const source = stage === 'vertex' ? shader.vertexShader : shader.fragmentShader;
  if (!source.includes(line))
    throw new Error(`${material}: the ${stage} shader has no ${line} to patch`);
  const replacement =
    placement === 'replace'
      ? code
      : placement === 'before'
        ? `${code}\n${line}`
        : `${line}\n${code}`;
  const patched = source.replace(line, () => replacement);
  if (stage === 'vertex') shader.vertexShader = patched;
  else shader.fragmentShader = patched;
}

/** Hands the shader the very uniform objects of a shared set, so one update reaches every material. */
export function shareUniforms(
  shader: WebGLProgramParametersWithUniforms,
  uniforms: Readonly<Record<string, { value: unknown }>>,
): void {
  for (const [name, uniform] of Object.entries(uniforms)) shader.uniforms[name] = uniform;
}
