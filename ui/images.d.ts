// Images imported by the screens become the address of the file in the bundle.
declare module "*.png" {
  const address: string;
  export default address;
}
